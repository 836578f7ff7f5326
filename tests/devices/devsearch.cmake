# The LAN search dialog with its login-information and network-settings dialogs: their rules and the
# dialogs offscreen.
zorvik_add_test(tst_devsearch_rules LIBS zorvik_devices)
zorvik_add_test(tst_devsearch_dialogs LIBS zorvik_devices)
# The device list page's auto-search button and the devices its dialog adds.
zorvik_add_test(tst_devsearch_page SOURCES tst_devsearch_page.cpp DevicesFixture.h LIBS zorvik_devices
  zorvik_mainwindow DEPENDS zorvik_runtree)
