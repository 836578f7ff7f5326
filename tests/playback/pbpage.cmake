# The playback page (CPlayBackWidget): its rules as tables, and the page offscreen against the request
# entry's fake.
zorvik_add_test(tst_playback_page_rules LIBS zorvik_playback)
zorvik_add_test(tst_playback_page SOURCES tst_playback_page.cpp PageHooksRecorder.h LIBS zorvik_playback Qt6::Widgets DEPENDS zorvik_runtree ENV TZ=UTC)
# A restricted user's playback page offscreen: local files of channels it may not play back are refused on
# every road that plays a local file; the playback window's own recordings are judged by the channel of
# what the window played.
zorvik_add_test(tst_playback_local_rights SOURCES tst_playback_local_rights.cpp PageHooksRecorder.h
  LIBS zorvik_playback zorvik_users playapi_testmedia Qt6::Widgets DEPENDS PlayApi zorvik_runtree
  ENV ZORVIK_AUDIO=null)
# The page on a real X server against devsim, with the NVR entered through the add dialog: the time
# line's colours of a queried day, play by time with changing pictures, a seek by the time line, speeds,
# pause, four channels in step, a snapshot and a local recording that plays back; in the dark skin and,
# from the same binary, in the light one.
zorvik_add_test(tst_playback_screen SOURCES tst_playback_screen.cpp
  LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300
  ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1 TZ=UTC)
add_test(NAME tst_playback_screen_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_playback_screen>)
set_tests_properties(tst_playback_screen_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2;TZ=UTC")
