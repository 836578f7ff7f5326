# The record-plan pages offscreen: the day table under the mouse and its painting, the period dialog
# run from the week, the channel list, the Run button and the restart question, and backup.xml and
# backupPeriod.xml through the pages' save paths.
zorvik_add_test(tst_recordplan_page LIBS zorvik_plans DEPENDS zorvik_runtree)
# The page on a real X server in both skins: a plan drawn with the mouse for two channels, saved and
# read back, seen by pixels; screenshots beside the binary.
zorvik_add_test(tst_recordplan_skins LIBS zorvik_plans DEPENDS zorvik_runtree XVFB)
# The Run button and the restart question through the main window's backup controller against the
# backup helper on a real X server; the helper listens on the fixed port 9800, so it runs alone.
zorvik_add_test(tst_recordplan_run LIBS zorvik_mainwindow DEPENDS zorvik_runtree rivelta XVFB TIMEOUT 240)
set_tests_properties(tst_recordplan_run PROPERTIES RUN_SERIAL TRUE)
# The page's unsaved channel picks asked about on every road that leaves it in the main window on a
# real X server (tab switched or closed, exit, switch user, restart), and the program's own end
# questions while the backup helper records.
zorvik_add_test(tst_recordplan_leave LIBS zorvik_mainwindow zorvik_plans DEPENDS zorvik_runtree XVFB TIMEOUT 300)
