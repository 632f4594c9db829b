-- The register of people of cinema: one row per person.
CREATE TABLE Acter (
    Name  TEXT CHECK (length(Name) <= 100),
    Bio   TEXT,
    Face  BLOB,
    "key" INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE UNIQUE INDEX KeyAct ON Acter ("key");

CREATE TABLE TvkMeta (
    name  TEXT PRIMARY KEY,
    value TEXT
);
INSERT INTO TvkMeta (name, value) VALUES ('SchemaVersion', '4');
INSERT INTO TvkMeta (name, value) VALUES ('Content', 'people');
