# Device alarms from devsim through the program's plug-in, logic layer, alarm filter and log inserts,
# for every alarm type the linkage page offers.
zorvik_add_test(tst_alarm_road SOURCES tst_alarm_road.cpp ${CMAKE_SOURCE_DIR}/tests/testlib/AlarmRoadRig.h
  LIBS zorvik_mainwindow zorvik_alarms devsim_testsupport Qt6::Network
  DEPENDS QuenSDK PlayApi zorvik_runtree TIMEOUT 180 ENV ZORVIK_AUDIO=null)
