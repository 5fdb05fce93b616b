#pragma once
// The families' base: no .cpp of its own, so no family.
struct CWindowClass {};
