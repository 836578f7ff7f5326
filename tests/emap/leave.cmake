# The e-map editor's unsaved edits asked about, saved or dropped as answered, on every road that
# leaves the page in the main window on a real X server: its tab switched away from or closed, the
# program's exit, switch user and restart.
zorvik_add_test(tst_emap_leave LIBS zorvik_mainwindow zorvik_emap DEPENDS zorvik_runtree XVFB TIMEOUT 300)
