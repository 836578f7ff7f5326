#pragma once
struct Box {};
