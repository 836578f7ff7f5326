/*
 * Declares UserRule, taking no arguments and returning int; logic/Rules.h shares this file name.
 */
#pragma once
int UserRule();
