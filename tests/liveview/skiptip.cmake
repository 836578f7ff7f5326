# A live pane's tool tip tells how often the decoder skipped its stream ahead (offscreen, the runnable
# tree's decoder library).
zorvik_add_test(tst_live_skiptip SOURCES tst_live_skiptip.cpp ${CMAKE_SOURCE_DIR}/tests/testlib/TestPane.h
  LIBS zorvik_liveview playapi_testmedia Qt6::Widgets DEPENDS PlayApi zorvik_runtree ENV ZORVIK_AUDIO=null)
