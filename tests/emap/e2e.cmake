# The e-map on a real X server against devsim, from a new installation's first session on: a map built
# on the E-Map page and saved, an alarm that pops up the viewer, switches its map and blinks the
# camera, the camera's live video in the pop-up, a deleted device's hot spots gone. The dark skin and,
# from the same binary, the light one.
zorvik_add_test(tst_emap_e2e LIBS zorvik_mainwindow zorvik_emap zorvik_alarms devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1)
add_test(NAME tst_emap_e2e_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_emap_e2e>)
set_tests_properties(tst_emap_e2e_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2")
