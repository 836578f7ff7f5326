# Tree menus of the live-view device tree: the pure rules, and the menu code of the tree.
zorvik_add_test(tst_treemenurules LIBS zorvik_liveview)
zorvik_add_test(tst_treemenus LIBS zorvik_liveview zorvik_users DEPENDS zorvik_runtree)
# The menu on a real X server in both skins.
zorvik_add_test(tst_treemenus_skins LIBS zorvik_liveview DEPENDS zorvik_runtree XVFB)
