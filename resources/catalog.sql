-- The film catalogue: one row per film, columns in their fixed order (code
-- addresses them by number). Text widths are in characters.
CREATE TABLE Storage (
    MovieName   TEXT CHECK (length(MovieName) <= 255),
    Label       TEXT CHECK (length(Label) <= 100),
    Janr        TEXT CHECK (length(Janr) <= 100),
    Year        TEXT CHECK (length(Year) <= 20),
    Country     TEXT CHECK (length(Country) <= 50),
    Company     TEXT CHECK (length(Company) <= 1),
    Regisser    TEXT CHECK (length(Regisser) <= 100),
    Role        TEXT,
    -- 30, as TimeMS: a header of ten days or more gives "10:00:00:00".
    Time        TEXT CHECK (length(Time) <= 30),
    -- 20, not 10: "1920 x 1080" alone has 11 characters.
    Resolution  TEXT CHECK (length(Resolution) <= 20),
    AudioFormat TEXT CHECK (length(AudioFormat) <= 255),
    FPS         TEXT CHECK (length(FPS) <= 10),
    FileLen     INTEGER CHECK (FileLen BETWEEN -2147483648 AND 2147483647),
    CDN         TEXT CHECK (length(CDN) <= 10),
    Video       TEXT CHECK (length(Video) <= 50),
    FileName    TEXT CHECK (length(FileName) <= 255),
    User        TEXT CHECK (length(User) <= 255),
    Annotation  TEXT,
    TimeMS      TEXT CHECK (length(TimeMS) <= 30),
    SnapShot1   BLOB,
    SnapShot2   BLOB,
    SnapShot3   BLOB,
    FrontFace   BLOB,
    "key"       INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Key order; small enough that reading all keys does not touch the pictures.
CREATE UNIQUE INDEX "Key" ON Storage ("key");

CREATE TABLE TvkMeta (
    name  TEXT PRIMARY KEY,
    value TEXT
);
INSERT INTO TvkMeta (name, value) VALUES ('SchemaVersion', '4');
INSERT INTO TvkMeta (name, value) VALUES ('Content', 'catalogue');

-- The film list reads its 17 text columns from here, never the table rows
-- with their pictures.
CREATE INDEX "ListCover" ON Storage ("key", MovieName, Label, Janr, Year, Country, Company,
    Regisser, Role, Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, User);

-- Each film's content fingerprint and the volume its file was taken from.
CREATE TABLE FilmDisc (
    "key"       INTEGER PRIMARY KEY,
    Fingerprint TEXT CHECK (length(Fingerprint) = 16),
    FileSize    INTEGER,
    VolumeId    TEXT CHECK (length(VolumeId) <= 64),
    VolumeLabel TEXT CHECK (length(VolumeLabel) <= 64),
    VolumeDate  TEXT CHECK (length(VolumeDate) <= 32),
    MountPath   TEXT,
    VolumePath  TEXT
);
CREATE INDEX FilmDiscPrint ON FilmDisc (Fingerprint);
-- Loans: every lend is a row, kept when the disc comes back or the film is
-- deleted (the title is kept with it). OpenFilm is the film while the loan is
-- open, NULL once returned: its unique index allows one open loan per film.
CREATE TABLE Loans (
    "key"    INTEGER PRIMARY KEY AUTOINCREMENT,
    Film     INTEGER NOT NULL,
    Title    TEXT NOT NULL DEFAULT '' CHECK (length(Title) <= 255),
    Borrower TEXT NOT NULL CHECK (length(Borrower) BETWEEN 1 AND 255),
    Lent     TEXT NOT NULL CHECK (length(Lent) = 10),
    Due      TEXT NOT NULL DEFAULT '' CHECK (Due = '' OR Due >= Lent),
    Returned TEXT NOT NULL DEFAULT '',
    Note     TEXT NOT NULL DEFAULT '',
    Disc     TEXT NOT NULL DEFAULT '',
    OpenFilm INTEGER UNIQUE CHECK (OpenFilm IS NULL OR OpenFilm = Film),
    CHECK ((OpenFilm IS NULL) = (Returned <> ''))
);
CREATE INDEX LoansFilm ON Loans (Film);
-- The names lent to, offered when lending.
CREATE TABLE Borrowers (
    Name    TEXT PRIMARY KEY COLLATE NOCASE CHECK (length(Name) BETWEEN 1 AND 255),
    Contact TEXT NOT NULL DEFAULT ''
);
