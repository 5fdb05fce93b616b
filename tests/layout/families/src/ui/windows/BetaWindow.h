#pragma once
// A second family.
struct CBetaWindow {};
