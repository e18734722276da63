/*
 * Draws one copy of a guide with cairo: heading, rows of labelled boxes, an information box, the
 * bar code with its digits, and the PIX symbol with its text. Positions are offsets from the
 * copy's top edge, so the same code serves each copy on a page. The helpers share the cairo
 * context's current font and colour, so text must be measured and shown under the same font
 * setting. Text that is too wide is shrunk, wrapped or cut, depending on where it stands.
 */
#include "guide_copy.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "guide_layout.h"
#include "itf_barcode.h"

namespace kestrel::guide_pdf {
namespace {

using namespace layout;

constexpr const char* kFont = "DejaVu Sans";
constexpr const char* kMonoFont = "DejaVu Sans Mono";
// The copy's text starts about 4 mm below its upper edge, as printers leave that much blank.
constexpr double kTitleBaseline = 19;
// Six rows of 18 points starting at 30 end at 138, just above the information box at 140. A taller
// row or a seventh one would run into that box.
constexpr double kRowHeight = 18;
constexpr double kRowsTop = 30;
constexpr double kInformationTop = 140;
constexpr double kInformationHeight = 36;
// Below this a value would no longer be read on paper; longer values are cut there.
constexpr double kSmallestValueSize = 4.5;

// The font stays set on the context, and textWidth, showText and wrapped work with whatever was
// set last.
void useFont(cairo_t* cr, const char* family, double size, bool bold = false) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, unlike the ink width, counts trailing blanks, which wrapped() leaves at the
    // ends of words.
    return extents.x_advance;
}

// The y given is the text's baseline, not its upper edge.
void showText(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Removes the UTF-8 continuation bytes and then the byte before them, so "é" (C3 A9) goes whole
// and no half character is left behind.
void dropLastCharacter(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
        text.pop_back();
    }
    if (!text.empty()) {
        text.pop_back();
    }
}

// Shows the text whole in `width`: the font shrinks before anything is cut, so a
// 44-character access key keeps every character. Only a text that does not fit at the
// smallest readable size loses its end, marked with "…".
void showFitted(cairo_t* cr, double x, double y, std::string text, double width, const char* family,
                double size, bool bold = false) {
    useFont(cr, family, size, bold);
    // Goes down in quarter points and is clamped at the smallest size: from 8 it takes at most 14
    // steps to reach 4.5.
    for (double shrunk = size; textWidth(cr, text) > width && shrunk > kSmallestValueSize;) {
        shrunk = std::max(kSmallestValueSize, shrunk - 0.25);
        cairo_set_font_size(cr, shrunk);
    }
    if (textWidth(cr, text) > width) {
        // The ellipsis is measured along with the text, so that adding it afterwards does not push
        // the line over the width.
        while (!text.empty() && textWidth(cr, text + "…") > width) {
            dropLastCharacter(text);
        }
        text += "…";
    }
    showText(cr, x, y, text);
}

// The non-empty parts joined by the separator: no separator stands beside a missing part.
std::string joinPresent(std::initializer_list<std::string> parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!part.empty()) {
            // The separator depends on what is already in the output, not on the part's index:
            // "05" and "2024" with "/" give "05/2024", while an empty first part gives "2024"
            // alone.
            out += (out.empty() ? "" : separator) + part;
        }
    }
    return out;
}

std::string taxNumberOf(const SheetParty& party) {
    // The CNPJ wins when both numbers are filled in; with neither, an empty text goes to the
    // formatter.
    return formatTaxNumber(party.cnpj.empty() ? party.cpf : party.cnpj);
}

// Month 05, year 2024 and instalment 2 without a period give "05/2024 · parcela 2".
std::string referenceOf(const SheetItem& item) {
    return joinPresent(
        {joinPresent({item.mes, item.ano}, "/"), item.parcela.empty() ? "" : "parcela " + item.parcela,
         item.periodo.empty() ? "" : "período " + item.periodo},
        " · ");
}

std::string amountsOf(const SheetItem& item) {
    std::string out;
    for (const auto& amount : item.valores) {
        out += (out.empty() ? "" : ", ") + amountLabel(amount.tipo) + " " + formatAmount(amount.valor);
    }
    return out;
}

// Breaks a text into lines that fit `width` in the current font, at blanks where it can
// (a word longer than a line is cut between characters), so that no part is lost.
std::vector<std::string> wrapped(cairo_t* cr, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto blank = text.find(' ', at);
        // The word keeps the blank that follows it, so the lines put end to end give back the
        // original text; showValue relies on this. The blank also counts towards the width.
        const auto word = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at + 1);
        if (!line.empty() && textWidth(cr, line + word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += word;
        // The head gives up characters from its end until it fits, and the tail collects them in
        // order. The tail then becomes the current line and is split again if it is still too
        // wide.
        while (textWidth(cr, line) > width && line.size() > 1) {  // one word wider than the box
            std::string head = line;
            std::string tail;
            while (textWidth(cr, head) > width && head.size() > 1) {
                const auto cut = head.size() - 1;
                std::size_t start = cut;
                // Steps back to the first byte of the character, so a multi-byte one moves to the
                // tail whole.
                while (start > 0 && (static_cast<unsigned char>(head[start]) & 0xC0) == 0x80) {
                    --start;
                }
                tail.insert(0, head.substr(start));
                head.erase(start);
            }
            lines.push_back(head);
            line = tail;
        }
        // Skips the blank too, as it was already taken with the word.
        at = blank == std::string::npos ? text.size() : blank + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// One labelled box of a row. The shares of a row should add up to 1 for it to span the content
// width; drawRow neither checks nor scales them.
struct Field {
    std::string label;
    std::string value;
    double share;  // part of the row's width
    bool mono = false;
};

// A value that does not fit one line at a readable size takes two smaller ones, so a
// long name is printed whole; only beyond two lines is its end cut.
void showValue(cairo_t* cr, double x, double rowTop, const Field& field, double width) {
    const char* family = field.mono ? kMonoFont : kFont;
    useFont(cr, family, 5.5, true);
    // The fit is tested at 5.5, but the drawing starts at 8. Quarter-point steps reach 5.5
    // exactly, so showFitted can find a fitting size before it has to cut. An empty value has no
    // width and also ends here.
    if (textWidth(cr, field.value) <= width) {
        showFitted(cr, x, rowTop + 15, field.value, width, family, 8, true);
        return;
    }
    useFont(cr, family, 5, true);
    const auto lines = wrapped(cr, field.value, width);
    if (lines.size() <= 2) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The baselines lie 11 and 16.5 points below the row's top, which keeps both lines
            // inside the 18-point box.
            showText(cr, x, rowTop + 11 + 5.5 * static_cast<double>(i), lines[i]);
        }
        return;
    }
    showText(cr, x, rowTop + 11, lines[0]);
    std::string rest;
    // Everything after the first line is joined again without separators, as the pieces still
    // carry their blanks. showFitted may then shrink it from 5 to 4.5 before cutting, so a
    // slightly long value can still appear whole.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        rest += lines[i];
    }
    showFitted(cr, x, rowTop + 16.5, rest, width, family, 5, true);
}

// Returns the row's lower edge, which the caller passes as the top of the next row. Texts get the
// box width less 4 points, which leaves 2 on either side: a share of 0.07 is about 37.7 points
// wide and leaves 33.7.
double drawRow(cairo_t* cr, double top, const std::vector<Field>& fields) {
    double x = kMargin;
    for (const auto& field : fields) {
        const double width = kContentWidth * field.share;
        cairo_set_line_width(cr, 0.5);
        cairo_rectangle(cr, x, top, width, kRowHeight);
        cairo_stroke(cr);
        showFitted(cr, x + 2, top + 6, field.label, width - 4, kFont, 5.5);
        showValue(cr, x + 2, top, field, width - 4);
        x += width;
    }
    return top + kRowHeight;
}

std::vector<Field> amountFields(const SheetItem& item, const std::string& total) {
    const double totalShare = 0.2;
    // The amounts divide the 0.8 that the total leaves over: four amounts get 0.2 each. With none,
    // a single empty box takes all of it, so the row keeps its full width.
    const double share = item.valores.empty() ? 0.8 : 0.8 / static_cast<double>(item.valores.size());
    std::vector<Field> fields;
    for (const auto& amount : item.valores) {
        fields.push_back({amountLabel(amount.tipo) + " (R$)", formatAmount(amount.valor), share});
    }
    if (fields.empty()) {
        fields.push_back({"Valores", "", share});
    }
    fields.push_back({"Total a Recolher (R$)", formatAmount(total), totalShare});
    return fields;
}

// What has no box of its own: extra fields, control numbers, further items, the texts.
std::vector<std::string> informationLines(const GuideSheet& sheet) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < sheet.itens.size(); ++i) {
        const auto& item = sheet.itens[i];
        // The first item already fills the boxes of the form, so only later ones are summarised
        // here. Its extra fields and control numbers have no box and are still listed below.
        if (i > 0) {
            // Missing details are passed as empty texts, which joinPresent leaves out together
            // with their separators.
            lines.push_back(joinPresent(
                {"Item " + std::to_string(i + 1) + ": receita " + item.receita,
                 item.detalhamentoReceita.empty() ? "" : "detalhamento " + item.detalhamentoReceita,
                 item.produto.empty() ? "" : "produto " + item.produto,
                 item.documentoOrigem.empty()
                     ? ""
                     : "documento de origem " +
                           joinPresent({item.documentoOrigemTipo, item.documentoOrigem}, " "),
                 referenceOf(item),
                 item.dataVencimento.empty() ? "" : "vencimento " + formatDate(item.dataVencimento),
                 amountsOf(item),
                 item.destinatario.razaoSocial.empty() && item.destinatario.cnpj.empty() &&
                         item.destinatario.cpf.empty()
                     ? ""
                     : "destinatário " +
                           joinPresent({item.destinatario.razaoSocial, taxNumberOf(item.destinatario)}, " ")},
                " · "));
        }
        for (const auto& extra : item.camposExtras) {
            // The item's number is named only when the guide has several items, where the field
            // could otherwise belong to any of them.
            lines.push_back((sheet.itens.size() > 1 ? "Item " + std::to_string(i + 1) + ", campo extra "
                                                    : std::string("Campo extra ")) +
                            extra.codigo + ": " + extra.valor);
        }
        const auto control = joinPresent(
            {item.numeroControle.empty() ? "" : "Número de controle " + item.numeroControle,
             item.numeroControleFecp.empty() ? "" : "número de controle FECP " + item.numeroControleFecp},
            " · ");
        if (!control.empty()) {
            lines.push_back(control);
        }
    }
    // The sheet's own texts come last, so they are the first to be left out when the box runs
    // full.
    lines.insert(lines.end(), sheet.informacoes.begin(), sheet.informacoes.end());
    return lines;
}

void drawInformation(cairo_t* cr, double top, const std::vector<std::string>& texts) {
    cairo_rectangle(cr, kMargin, top, kContentWidth, kInformationHeight);
    cairo_stroke(cr);
    showFitted(cr, kMargin + 2, top + 6.5, "Informações Complementares", kContentWidth - 4, kFont, 5.5);
    // Four lines at a comfortable size, five smaller ones when there are more; what is
    // beyond five is named, so that nobody takes the copy for the whole guide.
    const double width = kContentWidth - 4;
    // Besides returning the lines, this leaves the font set to the given size. The loop that draws
    // them depends on that, so the last call must be the one whose lines are shown.
    const auto linesAt = [&](double size) {
        useFont(cr, kFont, size);
        std::vector<std::string> lines;
        for (const auto& text : texts) {
            const auto parts = wrapped(cr, text, width);
            lines.insert(lines.end(), parts.begin(), parts.end());
        }
        return lines;
    };
    auto lines = linesAt(6.5);
    const bool crowded = lines.size() > 4;
    if (crowded) {
        // Wrapped afresh rather than only drawn smaller, since narrower letters move the line
        // breaks. The tighter layout stays even if the text now needs four lines or fewer.
        lines = linesAt(5);
    }
    const std::size_t room = crowded ? 5 : 4;
    // The last baseline falls at 13 + 3 × 7 = 34 or 13 + 4 × 5.6 = 35.4 points, within the box
    // height of 36.
    const double step = crowded ? 5.6 : 7;
    for (std::size_t i = 0; i < lines.size() && i < room; ++i) {
        std::string line = lines[i];
        if (i + 1 == room && lines.size() > room) {
            // The notice takes the place of the last visible line, hence the + 1: of 8 lines, four
            // are shown and the fifth position announces 8 - 5 + 1 = 4 more.
            line = "… e mais " + std::to_string(lines.size() - room + 1) + " linhas no XML do resultado";
        }
        showText(cr, kMargin + 2, top + 13 + step * static_cast<double>(i), line);
    }
}

void drawBars(cairo_t* cr, double copyTop, const std::string& digits) {
    const double barTop = copyTop + kBarTop;
    // Leaves the quiet zone free inside the margin; barcodePlacement computes the same left edge,
    // so the two must change together.
    double x = kMargin + kQuietZoneModules * kBarModuleWidth;
    for (const auto& element : itfElements(digits)) {
        const double width = element.modules * kBarModuleWidth;
        if (element.isBar) {
            cairo_rectangle(cr, x, barTop, width, kBarHeight);
        }
        // Spaces move x forward as well, though only bars add a rectangle. The rectangles form one
        // path, filled once after the loop.
        x += width;
    }
    cairo_fill(cr);
}

void drawPaymentCodes(cairo_t* cr, double top, const GuideSheet& sheet) {
    showFitted(cr, kMargin, top + kBarTop - 18, "Linha digitável", 200, kFont, 6);
    showFitted(cr, kMargin, top + kBarTop - 6, formatTypeableLine(sheet.linhaDigitavel),
               kQrColumnLeft - kMargin - 4, kMonoFont, 9, true);
    drawBars(cr, top, sheet.codigoBarras);
    showFitted(cr, kMargin + kQuietZoneModules * kBarModuleWidth, top + kBarTop + kBarHeight + 7,
               sheet.codigoBarras, kQrColumnLeft - kMargin, kMonoFont, 6);
}

// The "copia e cola" text cut into lines of equal length in a monospaced font: nothing
// is dropped or added, and a blank that falls at a line's start still shows as one.
void drawPixText(cairo_t* cr, double left, double top, double width, const std::string& payload) {
    constexpr double kSize = 4.6;
    useFont(cr, kMonoFont, kSize);
    const auto perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(width / std::max(0.1, textWidth(cr, "0"))));
    showFitted(cr, left, top, "Pix copia e cola:", width, kFont, 5.5, true);
    double y = top + 6.5;
    for (std::size_t start = 0; start < payload.size(); start += perLine, y += 5.2) {
        // The label above left the bold proportional font set; with it the lines would no longer
        // match the computed length.
        useFont(cr, kMonoFont, kSize);
        showText(cr, left, y, payload.substr(start, perLine));
    }
}

void drawPix(cairo_t* cr, double top, const GuideSheet& sheet, const QrSymbol& qr) {
    if (qr.size == 0) {
        return;
    }
    // Asked for copy 0, whose top is 0, so that adding this copy's own top gives the position on
    // the page.
    const auto place = qrPlacement(0, qr.size);
    const double module = place.size / qr.size;
    const double symbolTop = top + place.top;
    // The label's descenders stay out of the quiet zone above the symbol.
    showFitted(cr, kQrColumnLeft, symbolTop - 7.5, "Pagamento via PIX", kPageWidth - kMargin - kQrColumnLeft,
               kFont, 6.5, true);
    for (int row = 0; row < qr.size; ++row) {
        for (int column = 0; column < qr.size; ++column) {
            if (qr.isDark(row, column)) {
                // A hair wider than the module, so anti-aliasing leaves no light seams.
                cairo_rectangle(cr, place.left + column * module, symbolTop + row * module, module + 0.01,
                                module + 0.01);
            }
        }
    }
    cairo_fill(cr);
    // The text starts 2 points beyond the quiet zone on the symbol's right and may run to the page
    // margin.
    const double textLeft = place.left + place.size + kQrQuietZoneModules * module + 2;
    drawPixText(cr, textLeft, symbolTop + 2, kPageWidth - kMargin - textLeft, sheet.qrcodePayload);
}

void drawHeading(cairo_t* cr, double top, const GuideSheet& sheet, const CopyHeading& heading) {
    useFont(cr, kFont, 8.5, true);
    // Measured first, because the title on the same baseline gets only the width left over, less a
    // gap of 8 points. The label must also be shown before showFitted changes the font.
    const double viaWidth = textWidth(cr, heading.via);
    showText(cr, kPageWidth - kMargin - viaWidth, top + kTitleBaseline, heading.via);
    showFitted(cr, kMargin, top + kTitleBaseline,
               "GNRE — Guia Nacional de Recolhimento de Tributos Estaduais", kContentWidth - viaWidth - 8,
               kFont, 9, true);
    showFitted(cr, kMargin, top + kTitleBaseline + 8, heading.position, 60, kFont, 6.5);
    if (!sheet.aviso.empty()) {
        cairo_set_source_rgb(cr, 0.7, 0, 0);
        showFitted(cr, kMargin + 62, top + kTitleBaseline + 8, sheet.aviso, kContentWidth - 62, kFont, 6.5,
                   true);
        // Back to black, as everything drawn after the heading uses the current colour.
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
}

}  // namespace

void drawCopy(cairo_t* cr, double top, const GuideSheet& sheet, const CopyHeading& heading,
              const QrSymbol& qr) {
    // Stands in when the sheet has no items, so the form is still drawn, with empty item boxes. It
    // is static because the references below point into it.
    static const SheetItem kNoItem;
    const SheetItem& item = sheet.itens.empty() ? kNoItem : sheet.itens.front();
    const SheetParty& issuer = sheet.emitente;
    const SheetParty& recipient = item.destinatario;
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawHeading(cr, top, sheet, heading);
    double y = top + kRowsTop;
    y = drawRow(cr, y,
                {{"UF Favorecida", sheet.ufFavorecida, 0.07},
                 {"Código da Receita", item.receita, 0.10},
                 {"Detalhamento da Receita", item.detalhamentoReceita, 0.12},
                 {"Produto", item.produto, 0.07},
                 {"Referência", referenceOf(item), 0.13},
                 {"Data de Vencimento", formatDate(item.dataVencimento), 0.11},
                 {"Pagar até", formatDate(sheet.dataLimitePagamento), 0.11},
                 {"Nosso Número", sheet.nossoNumero, 0.29}});
    y = drawRow(
        cr, y,
        {{item.documentoOrigemTipo.empty() ? "Documento de Origem"
                                           : "Documento de Origem (tipo " + item.documentoOrigemTipo + ")",
          item.documentoOrigem, 0.44, true},
         {"Convênio", item.convenio, 0.24},
         {"Data de Pagamento", formatDate(sheet.dataPagamento), 0.12},
         {"Tipo de GNRE", sheet.tipoGnre, 0.08},
         {"Identificador da Guia", sheet.identificadorGuia, 0.12}});
    y = drawRow(cr, y,
                {{"Contribuinte Emitente", issuer.razaoSocial, 0.42},
                 {"CNPJ/CPF", taxNumberOf(issuer), 0.20},
                 {"Inscrição Estadual", issuer.ie, 0.16},
                 {"Telefone", issuer.telefone, 0.22}});
    y = drawRow(cr, y,
                {{"Endereço", issuer.endereco, 0.46},
                 {"Município", formatMunicipality(issuer.municipio), 0.24},
                 {"UF", issuer.uf, 0.08},
                 {"CEP", formatCep(issuer.cep), 0.22}});
    y = drawRow(cr, y,
                {{"Contribuinte Destinatário", recipient.razaoSocial, 0.42},
                 {"CNPJ/CPF", taxNumberOf(recipient), 0.20},
                 {"Inscrição Estadual", recipient.ie, 0.16},
                 {"Município", formatMunicipality(recipient.municipio), 0.22}});
    // The returned edge is not needed: what follows sits at fixed distances from the copy's top,
    // not below the last row.
    drawRow(cr, y, amountFields(item, sheet.valorGNRE));
    drawInformation(cr, top + kInformationTop, informationLines(sheet));
    drawPaymentCodes(cr, top, sheet);
    drawPix(cr, top, sheet, qr);
}

}  // namespace kestrel::guide_pdf
