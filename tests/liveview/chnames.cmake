# Channel names end to end: the live tree's channel-name editor against devsim under Xvfb, and the
# names in the tree of a second run of the program.
zorvik_add_test(tst_channelnames_devsim LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null)
