# The tour executor with a fake clock and a fake handler: task order and dwell, each window's rotation,
# windows the operator uses, time-of-day mode, edits of the plan during a tour, stop mid-task.
zorvik_add_test(tst_tour_executor LIBS zorvik_plans)
# The program's handler on live page 0's window records and the live request handle, and its
# registration as the logic layer's tour executor.
zorvik_add_test(tst_tour_handler LIBS zorvik_plans)
