-- The advertisement server's two tables, as Quendra reads them.
-- @APP_USER@ and @APP_PASSWORD@ are filled in by the script that applies this file
-- (scripts/test-mariadb, scripts/adserver-demo); no password is kept in the repository.

CREATE TABLE IF NOT EXISTS tbl_Hdetes_sum (
    AZON             INT NOT NULL PRIMARY KEY,   -- advertisement id
    DATKEZD          DATE,                       -- first day of the campaign
    DATVEG           DATE,                       -- last day of the campaign
    NAPIMEGJKEZDTIME TIME,                       -- daily window: start
    NAPIMEGJVEGETIME TIME,                       -- daily window: end
    TIP              INT,                        -- 1 = text advertisement
    VASARNAP         TINYINT(1),
    HETFO            TINYINT(1),
    KEDD             TINYINT(1),
    SZERDA           TINYINT(1),
    CSUTORTOK        TINYINT(1),
    PENTEK           TINYINT(1),
    SZOMBAT          TINYINT(1),
    HATRALEVOKLIKK   INT,                        -- clicks left; shown while > 0
    MEGJELENITVE     INT NOT NULL DEFAULT 0,     -- impressions counted by the clients
    -- Each rotation asks only for campaigns that have not ended; with the index the server
    -- reads those rows instead of the whole history.
    KEY ix_Hdetes_sum_DATVEG (DATVEG)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4;

CREATE TABLE IF NOT EXISTS tbl_Hdetes (
    AZON      INT NOT NULL PRIMARY KEY,
    CIM       VARCHAR(200),                      -- title line
    SORA      VARCHAR(300),                      -- text lines
    SORB      VARCHAR(300),
    SORC      VARCHAR(300),
    LINK      VARCHAR(500),                      -- address a click opens
    AMEGJELEN TINYINT(1),                        -- show SORA / SORB / SORC
    BMEGJELEN TINYINT(1),
    CMEGJELEN TINYINT(1)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4;

-- The program's account reads both tables and may change nothing but the impression counter.
CREATE USER IF NOT EXISTS '@APP_USER@'@'localhost' IDENTIFIED BY '@APP_PASSWORD@';
CREATE USER IF NOT EXISTS '@APP_USER@'@'%' IDENTIFIED BY '@APP_PASSWORD@';
GRANT SELECT ON tbl_Hdetes_sum TO '@APP_USER@'@'localhost', '@APP_USER@'@'%';
GRANT SELECT ON tbl_Hdetes TO '@APP_USER@'@'localhost', '@APP_USER@'@'%';
GRANT UPDATE (MEGJELENITVE) ON tbl_Hdetes_sum TO '@APP_USER@'@'localhost', '@APP_USER@'@'%';
