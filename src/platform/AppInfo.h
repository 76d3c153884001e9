#pragma once

// The program's own name as the operator sees it in titles and questions.
inline constexpr const char* kAppTitle = "Corvane Pro";
// Organisation and application names under which per-user settings are kept.
inline constexpr const char* kSettingsOrganisation = "Velkor";
inline constexpr const char* kSettingsApplication = "Corvane";
// The program's version; captions write the revision with at least three digits.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;
