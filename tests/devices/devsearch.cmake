# The LAN search dialog with its login-information and network-settings dialogs: their rules and the
# dialogs offscreen.
zorvik_add_test(tst_devsearch_rules LIBS zorvik_devices)
zorvik_add_test(tst_devsearch_dialogs LIBS zorvik_devices)
