// tsdb info T            header and fields of a table
// tsdb dump T [--order I] one record a line: recno, deletion mark, the fields as stored
// tsdb index T I KEY      builds index I on KEY (the table alone; refused, exit 2, in use)
// tsdb seek T I KEY [--soft]  seeks KEY in I; prints recno, found, eof
// tsdb check T I...       verifies indexes against the table; exit 1 when one is wrong
//                         (each under its index's read lock: stations saving meanwhile
//                         wait for it, and cause no false errors)
// tsdb repair T           mends a table the open refuses for its header: keeps every whole
//                         record, fixes the header, says what it did
#include "TableCommands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/IndexCheck.h"
#include "store/KeyExpression.h"
#include "store/RuntimeKeyCompiler.h"
#include "store/Table.h"
#include "store/TableRepair.h"
#include "xbase/Error.h"
#include "xbase/Runtime.h"

namespace tsdb {

namespace {

int fail(const std::exception& e) {
    std::fprintf(stderr, "tsdb: %s\n", e.what());
    return 1;
}

int usage(const char* text) {
    std::fprintf(stderr, "usage: tsdb %s\n", text);
    return 2;
}

// Opens for reading alongside other users of the table.
std::unique_ptr<store::Table> openForReading(const std::string& path) {
    return store::Table::open(path, store::OpenMode{true, true});
}

// Index keys beyond the simple forms are evaluated by the expression language, with the
// system's settings (dates dd/mm/yyyy, epoch 1980).
struct KeyLanguage {
    xbase::Runtime rt;
    store::RuntimeKeyCompiler compiler{rt};
    KeyLanguage() {
        rt.settings.setDateFormat("dd/mm/yyyy");
        rt.settings.epoch = 1980;
    }
};

}  // namespace

int runInfo(const Args& args) {
    if (args.size() != 1) return usage("info T");
    try {
        auto t = openForReading(args[0]);
        const store::DbfHeader& h = t->dbf().header();
        std::printf("file\t%s\n", t->dbf().path().c_str());
        std::printf("version\t0x%02X\n", h.version);
        std::printf("updated\t%04d-%02d-%02d\n", 1900 + h.raw[1], h.raw[2], h.raw[3]);
        std::printf("records\t%u\n", t->recCount());
        std::printf("header_count\t%u\n", h.storedCount);
        std::printf("header_length\t%u\n", h.headerLen);
        std::printf("record_length\t%u\n", h.recordLen);
        std::printf("fields\t%zu\n", h.fields.size());
        for (const store::FieldDef& f : h.fields) std::printf("%s\t%c\t%u\t%u\n", f.name.c_str(), f.type, f.len, f.dec);
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

int runDump(const Args& args) {
    std::string table, order;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--order" && i + 1 < args.size())
            order = args[++i];
        else if (table.empty())
            table = args[i];
        else
            return usage("dump T [--order I]");
    }
    if (table.empty()) return usage("dump T [--order I]");
    try {
        KeyLanguage keys;
        auto t = openForReading(table);
        if (!order.empty()) t->addIndex(order, &keys.compiler);
        std::string line;
        for (t->goTop(); !t->eof(); t->skip()) {
            const char* rec = t->record();
            line = std::to_string(t->recno());
            line += '\t';
            line += rec[0] == '*' ? '*' : ' ';
            for (const store::FieldDef& f : t->fields()) {
                line += '\t';
                line.append(rec + f.offset, f.len);
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

int runIndex(const Args& args) {
    if (args.size() != 3) return usage("index T I KEY");
    try {
        // A rebuild needs the table alone: stations saving meanwhile would miss keys in
        // the new index, or find their keys gone. The index is built in a new file that
        // takes the old one's place only once complete.
        std::unique_ptr<store::Table> t;
        try {
            t = store::Table::open(args[0], store::OpenMode{false, false});
        } catch (const xbase::Error& e) {
            if (e.genCode != xbase::EG_OPEN || e.osCode != 32) throw;
            std::fprintf(stderr, "tsdb: %s is in use; an index is rebuilt only when no station has the table open\n",
                         args[0].c_str());
            return 2;
        }
        KeyLanguage keys;
        try {
            t->createIndex(args[1], args[2], &keys.compiler);
        } catch (const xbase::Error& e) {
            // A table, the table itself, or a file in use elsewhere: refused, untouched.
            bool refused =
                e.genCode == xbase::EG_CREATE && (e.osCode == 32 || e.description.find("table") != std::string::npos);
            if (!refused) throw;
            std::fprintf(stderr, "tsdb: refused: %s\n", e.what());
            return 2;
        }
        t->close();
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

int runSeek(const Args& args) {
    std::vector<std::string> pos;
    bool soft = false;
    for (const std::string& a : args) {
        if (a == "--soft")
            soft = true;
        else
            pos.push_back(a);
    }
    if (pos.size() != 3) return usage("seek T I KEY [--soft]");
    try {
        KeyLanguage keys;
        auto t = openForReading(pos[0]);
        t->addIndex(pos[1], &keys.compiler);
        const store::KeyExpression& k = t->keyOf(1);
        xbase::Value v;
        if (k.type() == 'N') {
            char* end = nullptr;
            double d = std::strtod(pos[2].c_str(), &end);
            if (end == pos[2].c_str() || *end) {
                std::fprintf(stderr, "tsdb: a numeric key needs a number: %s\n", pos[2].c_str());
                return 2;
            }
            v = xbase::Value::number(d, k.length(), k.decimals());
        } else {
            v = xbase::Value::text(pos[2]);
        }
        t->seek(v, soft);
        std::printf("%u\t%s\t%s\n", t->recno(), t->found() ? ".T." : ".F.", t->eof() ? ".T." : ".F.");
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

int runCheck(const Args& args) {
    if (args.size() < 2) return usage("check T I...");
    int rc = 0;
    try {
        KeyLanguage keys;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Opened for writing where allowed, as any station opens it: a save another
            // station left half done is undone first, not reported as damage.
            std::unique_ptr<store::Table> t;
            try {
                t = store::Table::open(args[0], store::OpenMode{true, false});
            } catch (const xbase::Error& e) {
                if (e.genCode != xbase::EG_OPEN || e.osCode != 5) throw;
                t = openForReading(args[0]);
            }
            try {
                t->addIndex(args[i], &keys.compiler);
            } catch (const std::exception& e) {
                std::printf("error\t%s\t%s\n", args[i].c_str(), e.what());
                rc = 1;
                continue;
            }
            store::IndexCheckResult r = store::checkIndex(*t, 1);
            if (r.ok) {
                std::printf("ok\t%s\t%llu\n", args[i].c_str(), static_cast<unsigned long long>(r.entries));
            } else {
                rc = 1;
                for (const std::string& p : r.problems) std::printf("error\t%s\t%s\n", args[i].c_str(), p.c_str());
            }
        }
    } catch (const std::exception& e) {
        return fail(e);
    }
    return rc;
}

int runRepair(const Args& args) {
    if (args.size() != 1) return usage("repair T");
    try {
        std::string path = store::resolveFile(args[0], ".dbf");
        store::RepairReport r;
        try {
            r = store::repairTable(path);
        } catch (const xbase::Error& e) {
            if (e.genCode != xbase::EG_OPEN || e.osCode != 32) throw;
            std::fprintf(stderr, "tsdb: %s is in use; a table is repaired only when no station has it open\n",
                         path.c_str());
            return 2;
        }
        for (const std::string& line : r.done) std::printf("%s: %s\n", path.c_str(), line.c_str());
        if (!r.changed) {
            std::printf("%s: nothing to repair\n", path.c_str());
        } else {
            std::printf("%s: rebuild its indexes now (tsdb index, or FILE INDEX in the program)\n", path.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}

}  // namespace tsdb
