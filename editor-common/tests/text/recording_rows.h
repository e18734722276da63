/*
 * Keeps key/value rows in memory, in insertion order, and logs each setValue call, so a test can
 * check both the final content and the exact sequence of writes. Reads and writes find their row
 * through the same case-insensitive search. The rows the constructor adds are not logged.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// Rows that record every write they get.
class RecordingRows : public KeyValueRows {
public:
    explicit RecordingRows(const QStringList& keys) {
        for (const QString& key : keys) {
            rows_.append({key, QString()});
        }
    }
    QString value(const QString& key) const override {
        const int row = rowOf(key);
        return row < 0 ? QString() : rows_[row].second;
    }
    void setValue(const QString& key, const QString& value) override {
        // Logged with the caller's spelling; an existing row keeps its own, so writing "TIPO" to
        // "Tipo" leaves keys() unchanged.
        writes.append({key, value});
        const int row = rowOf(key);
        // append returns void, so the assignment is cast to void to give both branches one type.
        row < 0 ? rows_.append({key, value}) : void(rows_[row].second = value);
    }
    QStringList keys() const override {
        QStringList all;
        for (const auto& row : rows_) {
            all.append(row.first);
        }
        return all;
    }
    QList<QPair<QString, QString>> writes;

private:
    int rowOf(const QString& key) const {
        for (int row = 0; row < rows_.size(); ++row) {
            if (rows_[row].first.compare(key, Qt::CaseInsensitive) == 0) {
                return row;
            }
        }
        return -1;
    }
    QList<QPair<QString, QString>> rows_;
};

}  // namespace kestrel::editor
