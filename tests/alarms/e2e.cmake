# An alarm of a camera reaching the operator under Xvfb against devsim, from a new installation's first
# session on: the linkage set with the mouse on the linkage page, the alarm raised on devsim, the event
# row, the badge, the pop-up's live video until the stay ends, the preset, snapshots and sound; outside
# the armed period only the rows. The dark skin and, from the same binary, the light one.
zorvik_add_test(tst_alarm_e2e LIBS zorvik_mainwindow zorvik_alarms devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1)
add_test(NAME tst_alarm_e2e_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_alarm_e2e>)
set_tests_properties(tst_alarm_e2e_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2")
