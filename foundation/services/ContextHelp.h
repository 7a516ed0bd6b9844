#pragma once
// Context help: a context number of a pane or dialog names a topic page of one of the two help
// books, which the help viewer, a program of its own, shows.
#include <cstdint>
#include <span>
#include <string>

#include "platform/win/Handles.h"

struct chmHelpTableId {
  int32_t Context;
  const char* Topic;  // inside the book's topic folder, without ".htm"
};

// The topic table of a book (0 student, 1 author); empty for any other book.
std::span<const chmHelpTableId> HelpTopics(int Book);

// Where the books are: a device path without ".CHM"; empty (as delivered) means no book.
void SetHelpBookBasePath(int Book, const std::string& BasePath);
// The device path of the viewer program; empty (as delivered) means none, so no help is shown.
void SetHelpViewer(const std::string& DevicePath);

enum : uint8_t { helpShowTopic = 1, helpClose = 2, helpShowBook = 3 };

// 0 the start page of the student book; 1..9999 that context of the student book; from 10000
// on, context - 10000 of the author book.
bool ShowHelpContext(int32_t Context);
// Shows a topic or the book in a new viewer, after closing the one started before; false when
// the book is missing or the viewer cannot be started. helpClose ends our viewer and answers
// true. The owner is not used.
bool ShowHelp(platform::HWND Owner, int Book, uint8_t Command, int32_t Context);
// The id of the viewer process started last and still ours; 0 when none.
uint32_t HelpViewerProcessId();
