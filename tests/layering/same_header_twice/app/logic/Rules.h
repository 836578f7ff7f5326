/*
 * Declares DeviceRule, taking no arguments and returning int; users/Rules.h shares this file name.
 */
#pragma once
int DeviceRule();
