#pragma once
// The program-wide list of files and folders that containers extracted into the temporary
// folder, and their deletion.
class TStringList;

// Every path extracted in this run (folders without their trailing "\").
TStringList& TemporaryFiles();
// Deletes every file, and every folder named with a trailing "\" or "/", of List, and empties
// it. A line that cannot be deleted is skipped; nothing is reported.
void DeleteTemporaryFiles(TStringList& List);
// At program end: every entry of TemporaryFiles deleted as a file, failures ignored; the list
// is emptied. Extracted folders stay for the next start's emptying of the temporary folder.
void DeleteAllTemporaryFiles();
