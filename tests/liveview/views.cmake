# Saved views: the rules of saving and restoring, the group name and save-view dialogs and the view
# tree (offscreen), and their looks in both skins (Xvfb).
zorvik_add_test(tst_viewrules SOURCES tst_viewrules.cpp ViewsFakes.h LIBS zorvik_liveview)
zorvik_add_test(tst_viewdialogs SOURCES tst_viewdialogs.cpp ViewsFakes.h LIBS zorvik_liveview)
zorvik_add_test(tst_viewskins LIBS zorvik_liveview DEPENDS zorvik_runtree XVFB)
