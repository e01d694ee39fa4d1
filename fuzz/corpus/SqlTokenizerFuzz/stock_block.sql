 begin                                                                   
   quela_pcp.pkg_inventario.obter_estoque_fisico_atual(:id_inventario ); 
 end;                                                                    
