# The download list: its rules as tables (row texts, file names and folders, the pump, progress and
# status codes, the current row, opening a finished file, a finishing stopped midway), and the dialog
# offscreen over a scratch data folder with a fake downloader (one at a time, offline and played
# channels passed over, pause and resume, failures that fail a row once, a complete download written
# off the GUI thread while the queue goes on, closing meanwhile, delete, open). The dialog's test runs
# in the ThreadSanitizer stage too: the list hands complete downloads to a thread of its own.
zorvik_add_test(tst_download_rules LIBS zorvik_playback playapi_testmedia)
zorvik_add_test(tst_download_dialog SOURCES tst_download_dialog.cpp DownloadFixture.h LIBS zorvik_playback
  DEPENDS zorvik_runtree LABELS tsan)
# The list as a person sees it, in both skins on a real X server: progress, a failed row with its mark
# and reason, a row waiting for a played channel, the row buttons and a finished row.
zorvik_add_test(tst_download_skins SOURCES tst_download_skins.cpp DownloadFixture.h LIBS zorvik_playback
  DEPENDS zorvik_runtree XVFB TIMEOUT 120)
# Three downloads from devsim with the NVR added through the add dialog, on a real X server: one into a
# folder that cannot be written fails once, one paused while devsim holds its data and resumed, two
# complete under their final names; in the dark skin and, from the same binary, in the light one.
zorvik_add_test(tst_download_devsim LIBS zorvik_mainwindow zorvik_playback devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1)
add_test(NAME tst_download_devsim_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_download_devsim>)
set_tests_properties(tst_download_devsim_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2")
# Downloads from devsim finished as the list finishes them, for each record setting and video codec:
# ffprobe reads each kept file as its name says (container, codec, length), and local playback shows
# its pictures.
zorvik_add_test(tst_download_files SOURCES tst_download_files.cpp ${CMAKE_SOURCE_DIR}/tests/testlib/PlaybackDevsim.h
  ${CMAKE_SOURCE_DIR}/tests/testlib/TestPane.h INCLUDES ${CMAKE_SOURCE_DIR}/tests/logic
  LIBS zorvik_playback zorvik_logic devsim_testsupport Qt6::Widgets Qt6::Network
  DEPENDS QuenSDK PlayApi zorvik_runtree TIMEOUT 240 ENV ZORVIK_AUDIO=null)
