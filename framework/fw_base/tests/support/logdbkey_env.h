// Test environment: a temporary node root with a key store, a process home
// folder with config/, and (when the test server runs) a database of its own.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>

#include "BPDirectory.h"
#include "kep_syspath.h"
#include "kep_test_util.h"
#include "keytool_core.h"
#include "qelt.h"

namespace logdbkey_test {

// KEP_ROOT in a temp folder, key management started on its key store, and a
// home folder "<root>/home/app" with an empty config folder.
class KeyEnv {
public:
    KeyEnv() {
        VloxFinalizeEx();
        std::string ks = VESK::SystemPath(QELT_KEYSTORE_FILE);
        std::string bk = VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE);
        ready = KEP_QELT_InitDefault(ks.c_str(), bk.c_str()) == VLOX_OK;
        home = root.path() + "/home/app";
        config = home + "/config";
        kep::test::makeDirs(config);
        set_home_directory(home);
    }
    ~KeyEnv() {
        set_home_directory("");
        VloxFinalizeEx();
    }
    // Writes the four framework keys through the key tool.
    bool writeKeys(const std::string& ssl = "ssl-key", const std::string& net = "net-key",
                   const std::string& sftp = "0123456789abcdef0123456789abcdef", const std::string& db = "db-key") {
        std::string err;
        return keytool::SetKey(config, "BP_SslKey", ssl, err) && keytool::SetKey(config, "FW_NetKey", net, err) &&
               keytool::SetKey(config, "BP_SftpKey", sftp, err) && keytool::SetKey(config, "BP_DBKey", db, err);
    }
    std::string seal(const std::string& plain) {
        std::string text, err;
        keytool::EncryptValue(plain, 255, text, err);
        return text;
    }

    kep::test::ScopedSystemRoot root;
    bool ready = false;
    std::string home;
    std::string config;
};

// Runs one statement as the server's administrator; true when it worked.
inline bool adminExec(const kep::test::PgServer& pg, const std::string& db, const std::string& sql) {
    std::string ci = "host=" + pg.host + " port=" + std::to_string(pg.port) + " user=" + pg.user + " dbname=" + db;
    PGconn* c = PQconnectdb(ci.c_str());
    bool ok = false;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

// A database of its own on the test server, dropped at the end.
class PgDatabase {
public:
    PgDatabase() {
        have = kep::test::pgServer(pg);
        if (!have) return;
        static std::atomic<int> counter{0};
        name = "kep_ut_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        adminExec(pg, pg.database, "drop database if exists " + name + " with (force)");
        have = adminExec(pg, pg.database, "create database " + name);
    }
    ~PgDatabase() {
        if (have) adminExec(pg, pg.database, "drop database if exists " + name + " with (force)");
    }
    bool exec(const std::string& sql) const { return adminExec(pg, name, sql); }

    kep::test::PgServer pg;
    bool have = false;
    std::string name;
};

// db.xml with one section (and its password set through the key tool).
inline bool writeDbXml(KeyEnv& env, const kep::test::PgServer& pg, const std::string& dbName,
                       const std::string& extra = "", const std::string& user = "",
                       const std::string& section = "database") {
    std::string u = user.empty() ? pg.user : user;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + section + ">\n  <type>pgsql</type>\n  <name>" +
                      dbName + "</name>\n  <user>" + u + "</user>\n  <password>x</password>\n  <iv>x</iv>\n  <ip>" +
                      pg.host + "</ip>\n  <port>" + std::to_string(pg.port) + "</port>\n" + extra + "</" + section +
                      ">\n";
    kep::test::writeFile(env.config + "/db.xml", xml);
    std::string err;
    return keytool::SetDbPassword(env.config, section, "not-checked-by-trust", err);
}

// The driver library is found as "../lib/..." from the working folder: the
// programs' folder of the build.
inline void enterBinFolder() {
    char path[PATH_MAX] = {0};
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return;
    std::string exe(path, static_cast<size_t>(n));
    std::string dir = exe.substr(0, exe.rfind('/'));
    if (chdir(dir.c_str()) != 0) return;
}

}  // namespace logdbkey_test
