# The users and roles page: the menu-rights mask and the editor's rules (no widgets), the
# channel-rights tree, and the page itself over scratch role and user stores.
zorvik_add_test(tst_menurights LIBS zorvik_users)
zorvik_add_test(tst_usereditrules SOURCES tst_usereditrules.cpp UsersFixture.h LIBS zorvik_users)
zorvik_add_test(tst_userdevicetree LIBS zorvik_users)
zorvik_add_test(tst_userspage SOURCES tst_userspage.cpp UsersFixture.h LIBS zorvik_users DEPENDS zorvik_runtree)
# The page as a person sees it, in both skins on a real X server.
zorvik_add_test(tst_userspage_skins SOURCES tst_userspage_skins.cpp UsersFixture.h LIBS zorvik_users
  DEPENDS zorvik_runtree XVFB)
