# The first-run wizard, the password reset and the rules they share (new password, security answers,
# first-run files).
zorvik_add_test(tst_password_rules LIBS zorvik_users)
zorvik_add_test(tst_wizard LIBS zorvik_users)
zorvik_add_test(tst_forgotpwd LIBS zorvik_users)
# Both dialogs on a real X server in both skins, checked by pixels.
zorvik_add_test(tst_wizard_skins LIBS zorvik_users DEPENDS zorvik_runtree XVFB)
