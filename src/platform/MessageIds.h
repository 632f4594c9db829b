#pragma once

// The numbers of the messages of the language pack's table (its msgNN=
// lines), named by what each says. Storage and media return them in a
// Status; app shows them.
enum MessageId : int
{
    kMsgNoPlayer = 1,            // no program opens this kind of file
    kMsgFilmFileNotFound = 2,    // the film's file is neither at its path nor on the disc
    kMsgFilmNotStarted = 3,      // the film could not be started
    kMsgRemovePicture = 4,       // question: remove the picture?
    kMsgCatalogueNotFound = 5,   // the catalogue file is missing
    kMsgSaveChanges = 6,         // question: save the changes?
    kMsgAbout = 7,               // the program's description, offering read.me
    kMsgSelectFilm = 8,          // no film selected in the list
    kMsgNoCodec = 9,             // no decoder for the video
    kMsgVideoNotOpened = 10,     // the video file cannot be opened (its path under it)
    kMsgNotAvi = 11,             // the file is not an AVI file
    kMsgNotSaved = 12,           // the file could not be saved
    kMsgNoClipboardPicture = 13, // the clipboard holds no picture
    kMsgNoSuchPrinter = 14,      // no printer of that name
    kMsgDeleteRecord = 15,       // question: delete the record for good?
    kMsgNotCompacted = 16,       // the database could not be compacted
    kMsgNoBrowser = 17,          // no program opens the page or address
    kMsgLanguageFileMissing = 18,
    kMsgPeopleCreated = 19,    // people.mdb was missing and was made anew
    kMsgCatalogueDamaged = 20, // damaged, or not a film catalogue
    kMsgNoCatalogue = 21,      // no catalogue is open
    kMsgCatalogueLocked = 22,  // another program holds it: opened read-only
    kMsgPeopleLocked = 23,
    kMsgCatalogueReadOnly = 24,
    kMsgPeopleReadOnly = 25,
    kMsgDone = 26,
    kMsgNewerVersion = 27, // written by a newer version (its path under it)
};
