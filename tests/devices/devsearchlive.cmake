# Against devsim on a real X server: search, bulk add and a move to another address, in both skins.
zorvik_add_test(tst_devsearch_live LIBS zorvik_devices zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS devsim XVFB TIMEOUT 240)
