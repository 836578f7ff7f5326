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
