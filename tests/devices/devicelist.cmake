# The device list page: its texts and rules without widgets.
zorvik_add_test(tst_devicetexts LIBS zorvik_devices)
