# The live-view page (CLiveViewWidget): its rules, the page against the live service's fakes, and the
# road from the tree to video in panes against devsim under Xvfb.
zorvik_add_test(tst_liveview_rules LIBS zorvik_liveview)
zorvik_add_test(tst_liveview_page LIBS zorvik_liveview zorvik_logic Qt6::Widgets DEPENDS zorvik_runtree)
zorvik_add_test(tst_liveview_devsim LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null)
zorvik_add_test(tst_liveview_skins LIBS zorvik_liveview zorvik_logic Qt6::Widgets DEPENDS zorvik_runtree XVFB)
# A user of the live view alone (no Devices, no E-Map right), logged in, under Xvfb against devsim: no
# group change offered, "Open All Channel" plays its cameras, no map, no alarm of a camera it may not
# watch. The dark skin and, from the same binary, the light one.
zorvik_add_test(tst_liveview_restricted LIBS zorvik_mainwindow zorvik_users zorvik_alarms devsim_testsupport
  devsim_core DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300
  ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1)
add_test(NAME tst_liveview_restricted_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_liveview_restricted>)
set_tests_properties(tst_liveview_restricted_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2")
