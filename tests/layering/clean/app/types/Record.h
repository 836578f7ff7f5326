/*
 * Declares an empty Record type that includes nothing, so any header can pull it in.
 */
#pragma once
struct Record {};
