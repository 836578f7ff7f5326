# The alarm video pop-up: its rules as tables, the window driven through the fake request entry and
# live service (header, panes, timer, presets, decoder links, the pop-up setting), and the alarm sounds
# shipped in the runnable tree.
zorvik_add_test(tst_alarm_video LIBS zorvik_alarms zorvik_users DEPENDS zorvik_runtree)
# Its look on a real X server in both skins.
zorvik_add_test(tst_alarm_video_skins LIBS zorvik_alarms DEPENDS zorvik_runtree XVFB)
