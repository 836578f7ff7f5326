# The day bar's and the period dialog's rules: strokes, the six-period limit, add, merge, erase, the
# end-of-day rule, copy to days, on the arming bar and the record-plan bar.
zorvik_add_test(tst_day_periods LIBS zorvik_widgets)
# The day bar under the mouse and the week editor's day dialog, offscreen, with the built skins.
zorvik_add_test(tst_defence_time LIBS zorvik_alarms DEPENDS zorvik_runtree)
# The week editor and its day dialog on a real X server in both skins.
zorvik_add_test(tst_defence_time_skins LIBS zorvik_alarms DEPENDS zorvik_runtree XVFB)
