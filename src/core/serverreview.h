#pragma once

#include <QString>
#include <array>

// One server review: everything that belongs to one uploaded page. Each field
// is named after the settings-window control that shows it.
struct ServerReview {
    QString editRemote;
    QString editAccount;
    QString editPassword;
    QString editDirectory;
    QString editFile;
    bool cboxTiming = false;
    QString editTiming;
    bool cboxOriginalHTML = false;
    QString editOrgHTML_Start;
    QString editOrgHTML_End;
    QString editDinamicServer;
    int dropProtocol = 0;
    bool cboxStartText = false;
    QString memoStartText;
    bool cboxEndText = false;
    QString memoEndText;
    bool cboxServer = false;
    QString editServerName;
    QString memoDescription;
    QString memoKeyword;

    // The values a review has when the store holds none for it.
    static ServerReview defaults();

    bool operator==(const ServerReview&) const = default;
};

inline constexpr int REVIEW_SLOTS = 64;

// Slot i holds the review whose name stands at position i of the review list.
using ReviewTable = std::array<ServerReview, REVIEW_SLOTS>;
