# The add and modify device dialog: its checks, the add methods, what an add and a modify store and
# log, over a scratch data folder and the main window's device edits.
# The registry this test makes names its models with made-up keys ("Device.Family0"): not part of the
# record of keys used.
zorvik_add_test(tst_deviceadd LIBS zorvik_devices zorvik_mainwindow ENV ZORVIK_TEXT_KEY_RECORD=)
# A new installation's first device through the device list's add dialog, against devsim on a real X
# server: the wizard, the login, the dialog, the device online in the list and its channels in the
# live view's tree, in the dark skin and, from the same binary, in the light one.
zorvik_add_test(tst_deviceadd_flow LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1)
add_test(NAME tst_deviceadd_flow_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_deviceadd_flow>)
set_tests_properties(tst_deviceadd_flow_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2")
