# The device configuration page (CSubRemoteCfg) and the configuration library it hosts (ext/setwright):
# their rules, the page's callbacks against the library, the logic layer and devsim offscreen, and the
# Device CFG tab of the main window under Xvfb.
zorvik_add_test(tst_remotecfg_rules LIBS zorvik_devices setwright_core)
zorvik_add_test(tst_remotecfg_devsim LIBS zorvik_devices devsim_testsupport Qt6::Network
  DEPENDS Setwright QuenSDK PlayApi zorvik_runtree TIMEOUT 180 ENV ZORVIK_AUDIO=null)
zorvik_add_test(tst_remotecfg_screen LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null)
# The same run in the light skin.
add_test(NAME tst_remotecfg_screen_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_remotecfg_screen>)
get_test_property(tst_remotecfg_screen ENVIRONMENT _remotecfg_env)
set_tests_properties(tst_remotecfg_screen_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "${_remotecfg_env};ZORVIK_TEST_SKIN=2")
# The library's records as a device fills them (any bytes), and the form taken back from them.
zorvik_add_fuzzer(fuzz_setwright_records SOURCES fuzz_setwright_records.cpp LIBS setwright_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus_setwright SECONDS 5)
