# The add and modify device dialog: its checks, the add methods, what an add and a modify store and
# log, over a scratch data folder and the main window's device edits.
zorvik_add_test(tst_deviceadd LIBS zorvik_devices zorvik_mainwindow)
