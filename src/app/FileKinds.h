#pragma once
// What kind of file a path names, by its extension and its signature.

#include <QString>

// The open dialog's filter.
inline constexpr char kOpenFilter[] =
    "Veskファイル(*.VP?,*.VL?,*.VD?)|*.VP?;*.VL?;*.VD?|Vesk形式(*.VP?)|*.VP?|"
    "Veskレイアウト(*.VL?)|*.VL?|Vesk汎用データ(*.VD?)|*.VD?||";

// A layout file (".vlf", ".vle") with the layout signature and a version
// this program reads.
bool IsLayoutFile(const QString &path);
// A generic data file (".vdf", ".vde"), likewise.
bool IsGenericDataFile(const QString &path);
// "VP1" to "VP9", "VPA" to "VPF" and "VPT" (upper case).
bool IsDocumentExtension(const QString &upperExtension);
