# The system configuration's save and its backup file, without the dialog: the keys in their order and
# value forms, the in-memory settings, the start-with-the-session entry, write failures, the restore's
# reading rules and refusals; a fuzz target for backup files of any bytes.
zorvik_add_test(tst_systemconfig_rules SOURCES tst_systemconfig_rules.cpp SystemConfigFixture.h LIBS zorvik_settings)
zorvik_add_test(tst_configbackup SOURCES tst_configbackup.cpp SystemConfigFixture.h LIBS zorvik_settings)
zorvik_add_fuzzer(fuzz_configbackup SOURCES fuzz_configbackup.cpp LIBS zorvik_settings
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus_configbackup)
# The dialog offscreen: what it shows, its handlers, Apply, Save, Cancel, the restart offer, Backup and
# Restore through the file chooser.
zorvik_add_test(tst_systemconfig SOURCES tst_systemconfig.cpp ConfigDialogTree.h SystemConfigFixture.h
  LIBS zorvik_settings DEPENDS zorvik_runtree ENV ZORVIK_AUDIO=null)
# The dialog in both skins on a real X server: every section screenshotted, nothing cut off or clipped.
zorvik_add_test(tst_systemconfig_skins SOURCES tst_systemconfig_skins.cpp ConfigDialogTree.h SystemConfigFixture.h
  LIBS zorvik_settings DEPENDS zorvik_runtree XVFB ENV ZORVIK_AUDIO=null)
# The language and the skin changed in the dialog, the restart accepted, and the restarted program
# seen in the other skin and language; backup and restore through the real file choosers.
zorvik_add_test(tst_systemconfig_restart SOURCES tst_systemconfig_restart.cpp ConfigDialogTree.h
  SystemConfigFixture.h LIBS zorvik_mainwindow DEPENDS zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null)
