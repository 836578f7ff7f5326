# The system configuration's save and its backup file, without the dialog: the keys in their order and
# value forms, the in-memory settings, the start-with-the-session entry, write failures, the restore's
# reading rules and refusals; a fuzz target for backup files of any bytes.
zorvik_add_test(tst_systemconfig_rules SOURCES tst_systemconfig_rules.cpp SystemConfigFixture.h LIBS zorvik_settings)
zorvik_add_test(tst_configbackup SOURCES tst_configbackup.cpp SystemConfigFixture.h LIBS zorvik_settings)
zorvik_add_fuzzer(fuzz_configbackup SOURCES fuzz_configbackup.cpp LIBS zorvik_settings
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus_configbackup)
