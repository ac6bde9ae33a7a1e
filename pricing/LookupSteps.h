#pragma once

// The statements and the arithmetic of a price lookup, shared by the
// step-by-step lookup and the block that gathers the same reads into one call.

#include "db/Statement.h"
#include "pricing/PriceResult.h"

#include <QStringList>

namespace lz::lookup {

inline const QStringList Key{"select articulo_id", "from claves_articulos",
                             "where clave_articulo=:c"};
inline const QStringList List{"select precio_empresa_id", "from precios_empresa",
                              "where nombre=:p"};
inline const QStringList Article{"select nombre, unidad_venta", "from articulos",
                                 "where articulo_id=:id"};
inline const QStringList Tax{"SELECT factor_pctje",
                             "FROM FACTORES_IMPTO_ART_SI(:id,'N',0,0,0,'N')"};

inline constexpr char ListProcedure[] = "GET_PRECIO_ARTCLI";
inline constexpr char PriceProcedure[] = "GET_PRECIO_ART";
inline constexpr char DiscountProcedure[] = "QUELVARA_GET_DSCTO_ART";
inline constexpr int ListInputs = 3, PriceInputs = 5, DiscountInputs = 5;

// The running tax plus one tax row's factor times the net price, rounded once
// after the addition.
inline Money plusTax(Money tax, const db::Field& factor, Money net) {
    return tax.plusProduct(Money::fromCount(factor.asScaled(4)), net);
}

// The discount procedure's DESCUENTO applied to the normal price.
inline void applyDiscount(PriceResult& r, const db::Field& discount) {
    r.DiscountPercent = discount.asDouble();
    const std::int64_t millionths = discount.asScaled(6);
    r.OnOffer = millionths > 0;
    r.FinalPrice = r.OnOffer ? r.NormalPrice.lessPercent(millionths) : r.NormalPrice;
    r.Stage = LookupStage::PriceFinal;
}

} // namespace lz::lookup
