# The live-view page (CLiveViewWidget): its rules, the page against the live service's fakes, and the
# road from the tree to video in panes against devsim under Xvfb.
zorvik_add_test(tst_liveview_rules LIBS zorvik_liveview)
zorvik_add_test(tst_liveview_page LIBS zorvik_liveview zorvik_logic Qt6::Widgets DEPENDS zorvik_runtree)
zorvik_add_test(tst_liveview_devsim LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null)
zorvik_add_test(tst_liveview_skins LIBS zorvik_liveview zorvik_logic Qt6::Widgets DEPENDS zorvik_runtree XVFB)
