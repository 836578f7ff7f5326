# The tour executor with a fake clock and a fake handler: task order and dwell, each window's rotation,
# windows the operator uses, time-of-day mode, edits of the plan during a tour, stop mid-task.
zorvik_add_test(tst_tour_executor LIBS zorvik_plans)
# The program's handler on live page 0's window records and the live request handle, and its
# registration as the logic layer's tour executor.
zorvik_add_test(tst_tour_handler LIBS zorvik_plans)
# The tour-plan page, the task tiles and the task edit dialog offscreen: names cut to what the records
# hold, plans and tasks added, edited, swapped and deleted, and MonitorScheme.xml after each change.
zorvik_add_test(tst_tour_pages SOURCES tst_tour_pages.cpp TourPagesFixture.h LIBS zorvik_plans
  DEPENDS zorvik_runtree)
zorvik_add_test(tst_task_dialog SOURCES tst_task_dialog.cpp TourPagesFixture.h LIBS zorvik_plans
  DEPENDS zorvik_runtree)
# Their look on a real X server in both skins.
zorvik_add_test(tst_tour_pages_skins SOURCES tst_tour_pages_skins.cpp TourPagesFixture.h LIBS zorvik_plans
  DEPENDS zorvik_runtree XVFB TIMEOUT 120)
# A two-task tour on the live page under Xvfb against devsim, from a first session on: the recorder
# added through the add dialog, the plan built on the Tour & Task page, the panes of each set checked by
# their pixels and the change of set by its time. The dark skin and, from the same binary, the light one.
zorvik_add_test(tst_tour_e2e LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 300 ENV ZORVIK_AUDIO=null ZORVIK_TEST_SKIN=1)
add_test(NAME tst_tour_e2e_light
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tst_tour_e2e>)
set_tests_properties(tst_tour_e2e_light PROPERTIES TIMEOUT 300 LABELS xvfb
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZORVIK_AUDIO=null;ZORVIK_TEST_SKIN=2")
