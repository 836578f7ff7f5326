# The login: its rules without the dialog, the dialog and the loading splash offscreen, and both as
# the user sees them in each skin under Xvfb.
zorvik_add_test(tst_loginrules SOURCES tst_loginrules.cpp LoginFixture.h LIBS zorvik_users DEPENDS zorvik_runtree)
zorvik_add_test(tst_login SOURCES tst_login.cpp LoginFixture.h LIBS zorvik_users DEPENDS zorvik_runtree)
zorvik_add_test(tst_loginlook SOURCES tst_loginlook.cpp LoginFixture.h LIBS zorvik_users DEPENDS zorvik_runtree XVFB)
# The first start of an empty data folder: the wizard's stores, then the real login.
zorvik_add_test(tst_wizardlogin SOURCES tst_wizardlogin.cpp LoginFixture.h LIBS zorvik_users)
# Config.ini of any bytes, read as start-up, the context, the login and the password reset read it.
zorvik_add_fuzzer(fuzz_config SOURCES fuzz_config.cpp LIBS zorvik_users CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus_config)
