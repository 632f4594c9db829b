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
INSERT INTO TvkMeta (name, value) VALUES ('SchemaVersion', '3');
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
