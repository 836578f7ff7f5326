# The record query pane offscreen: its rules as tables, its device tree, its checks with their texts,
# the queries it stores and posts one channel at a time, the Local pane and play by time.
zorvik_add_test(tst_playback_query SOURCES tst_playback_query.cpp PlaybackQueryFixture.h
  LIBS zorvik_playback DEPENDS zorvik_runtree)
# The search results dialog offscreen: rows and Download buttons, its own copy of the entries, captions
# and the source switch, check boxes, what Play and Download send; where a picture preview goes.
zorvik_add_test(tst_playback_results SOURCES tst_playback_results.cpp PlaybackQueryFixture.h
  LIBS zorvik_playback DEPENDS zorvik_runtree)
# The pane and the results as a person sees them, in both skins on a real X server.
zorvik_add_test(tst_playback_query_skins SOURCES tst_playback_query_skins.cpp PlaybackQueryFixture.h
  LIBS zorvik_playback INCLUDES ${CMAKE_SOURCE_DIR}/app/core DEPENDS zorvik_runtree XVFB TIMEOUT 120)
# The pane against devsim through the logic layer and the plug-in: the queries the device is asked, in
# order and with their type codes; what a type search finds.
zorvik_add_test(tst_playback_query_devsim SOURCES tst_playback_query_devsim.cpp
  ${CMAKE_SOURCE_DIR}/tests/testlib/PlaybackDevsim.h LIBS zorvik_playback devsim_testsupport Qt6::Network
  DEPENDS QuenSDK PlayApi devsim zorvik_runtree TIMEOUT 180 ENV ZORVIK_AUDIO=null)
