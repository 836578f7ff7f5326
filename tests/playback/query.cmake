# The record query pane offscreen: its rules as tables, its device tree, its checks with their texts,
# the queries it stores and posts one channel at a time, the Local pane and play by time.
zorvik_add_test(tst_playback_query SOURCES tst_playback_query.cpp PlaybackQueryFixture.h
  LIBS zorvik_playback DEPENDS zorvik_runtree)
# The search results dialog offscreen: rows and Download buttons, its own copy of the entries, captions
# and the source switch, check boxes, what Play and Download send; where a picture preview goes.
zorvik_add_test(tst_playback_results SOURCES tst_playback_results.cpp PlaybackQueryFixture.h
  LIBS zorvik_playback DEPENDS zorvik_runtree)
