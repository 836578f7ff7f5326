# The download list: its rules as tables (row texts, file names and folders, the pump, progress and
# status codes, the current row, opening a finished file), and the dialog offscreen over a scratch data
# folder with a fake downloader (one at a time, offline and played channels passed over, pause and
# resume, failures that fail a row once, delete, open).
zorvik_add_test(tst_download_rules LIBS zorvik_playback)
zorvik_add_test(tst_download_dialog SOURCES tst_download_dialog.cpp DownloadFixture.h LIBS zorvik_playback
  DEPENDS zorvik_runtree)
# The list as a person sees it, in both skins on a real X server: progress, a failed row with its mark
# and reason, a row waiting for a played channel, the row buttons and a finished row.
zorvik_add_test(tst_download_skins SOURCES tst_download_skins.cpp DownloadFixture.h LIBS zorvik_playback
  DEPENDS zorvik_runtree XVFB TIMEOUT 120)
