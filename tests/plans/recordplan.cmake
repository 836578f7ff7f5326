# The record-plan pages offscreen: the day table under the mouse and its painting, the period dialog
# run from the week, the channel list, the Run button and the restart question, and backup.xml and
# backupPeriod.xml through the pages' save paths.
zorvik_add_test(tst_recordplan_page LIBS zorvik_plans DEPENDS zorvik_runtree)
# The page on a real X server in both skins: a plan drawn with the mouse for two channels, saved and
# read back, seen by pixels; screenshots beside the binary.
zorvik_add_test(tst_recordplan_skins LIBS zorvik_plans DEPENDS zorvik_runtree XVFB)
